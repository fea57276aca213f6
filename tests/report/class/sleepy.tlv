pendown forward 40
repeat 1000 [wait 60000]
