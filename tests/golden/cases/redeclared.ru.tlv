repeat 3 [variable y]
forward 10
