;; Words the voice would say otherwise than the lesson teaches them, in Festival's lexicon form: the word
;; as Festival reads it (lower case), its part of speech, its syllables with their stress. make_clips.py loads
;; this file before it speaks; a plural whose spoken ending is not its item's sound class belongs here.

;; The voice spells an unknown word of capitals out letter by letter: "TVS" would end in "eh s" (T, V, S).
(lex.add.entry '("tvs" n (((t iy) 1) ((v iy z) 1))))
