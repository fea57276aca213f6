pendown
repeat 4 [forward 100 right 90]
right 45 forward 141
