pendown
repeat 2000000000 [forward 1 right 1]
