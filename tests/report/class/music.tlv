music Twinkle.tlm, 120
pendown
repeat 4 [forward 100 right 90]
wait 500
