forward 100 right 90
