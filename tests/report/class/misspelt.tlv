pendown
forwrd 10
repeat 4 [forward 100 right 90]
