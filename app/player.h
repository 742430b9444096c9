#ifndef QV_APP_PLAYER_H
#define QV_APP_PLAYER_H

class Demo;
struct qv_Clock;

// The program's shell: builds the 512 x 512 top-level window "QVP Motion Play Sample" and a
// frame controller at 60 frames per second with skipping, hands the demo its set-up steps,
// runs the paced loop until no window is shown any more, tears down in reverse order and
// returns the exit status 0.
int runPlayer(Demo& demo, qv_Clock& clock);

// The program's entry: installs the FLTK output sinks and runs the shell with the demo.
int playerMain();

#endif
