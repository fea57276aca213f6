pendown
forward 50
forward
forward 50
