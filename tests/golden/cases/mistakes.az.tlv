forward -10
forward 10
abc
