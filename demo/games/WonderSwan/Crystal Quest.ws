Rovena QEL demo file: Crystal Quest.ws
