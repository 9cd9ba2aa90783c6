; The orchestra of the instruments that -cs.csound describes.
sr = 44100
ksmps = 32
nchnls = 1
0dbfs = 1

; Instrument 1, the flute: p4 the pitch in octave point pitch-class, p5 and p6 the
; amplitude at the start and the end of the note (the document maps the MIDI volume
; 0..127 onto 0..0.4), p7 the number of the amplitude's function table (0: none),
; p8 and p9 the pitchbend in cents, p10 its table.
instr 1
  if p7 > 0 then
    kamp oscil1i 0, 1, p3, p7
  else
    kamp line p5, p3, p6
  endif
  if p10 > 0 then
    kbend oscil1i 0, 1, p3, p10
  else
    kbend line p8, p3, p9
  endif
  kenv linseg 0, 0.05, 1, p3 - 0.1, 1, 0.05, 0
  asig vco2 kamp * kenv, cpspch(p4) * cent(kbend), 12
  out asig
endin

; Instrument 2, the bell: p4 the pitch in cycles per second, p5 the amplitude (0..0.5),
; p6 the brightness (the index of modulation), over the sine of table 1.
instr 2
  aenv expon 1, p3, 0.001
  asig foscili p5 * aenv, p4, 1, 1.4, p6, 1
  out asig
endin
