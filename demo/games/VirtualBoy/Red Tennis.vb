Rovena QEL demo file: Red Tennis.vb
