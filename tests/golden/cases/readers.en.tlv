variable x
x = 21
write x*2
right 90
forward 50
write 7/2
go 100 + 20, 50
if (x > 20) [ pendown forward 10 ] else [ backward 10 ]
forward x
