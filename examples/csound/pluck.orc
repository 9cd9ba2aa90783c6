; The orchestra of the plucked string that the README makes in the Csound instruments
; dialog: p4 the pitch in cycles per second, p5 the amplitude (0..0.5).
sr = 44100
ksmps = 32
nchnls = 1
0dbfs = 1

instr 3
  asig pluck p5, p4, p4, 0, 1
  out asig
endin
