pendown
forward 5000
right 90
forward 100000
right 90
forward 30000
