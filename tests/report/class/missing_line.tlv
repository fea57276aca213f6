pendown
repeat 3 [forward 100 right 90]
