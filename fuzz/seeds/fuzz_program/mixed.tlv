variable x
x = 3
if (x < 5) [write "a]b"] else [go 10,20]
music a.tlm, 120
wait 10