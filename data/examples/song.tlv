music Twinkle.tlm, 120
pendown
repeat 36 [forward 100 right 170]
