penup forward 150 right 90 forward 80 left 90
pendown
repeat 4 [forward 100 right 90]
