// scenes.h -- the twelve scenes of the show, each built from its own drawings and motion.
#pragma once
#include "scene.h"

Scene scene_fanclub();   // the title: "Kovalin" flies in letter by letter
Scene scene_buchty();    // a baker juggles buns
Scene scene_baba1();     // a grandma walks in the park and feeds the birds
Scene scene_baba2();     // a grandma knits by the fire while the cat chases the yarn
Scene scene_baba3();     // a grandma dances under the disco ball
Scene scene_baba4();     // a grandma cycles through the countryside
Scene scene_baba56();    // two grandmas play tennis
Scene scene_nugeta();    // a jar of nut spread, bread, a happy kid and falling hazelnuts
Scene scene_baba7();     // a grandma skis down the slope and jumps
Scene scene_formule();   // two racing cars and the chequered flag
Scene scene_konec();     // the end: "KONEC", a bow and the curtain
Scene scene_roruve();    // night: a grandma on the moon fishes for stars

// Shared by the scene files: a letter picture with its "base" point at the middle of its
// baseline, so letters of one word line up.
Picture draw_letter(char c, double pitch, double radius, const struct Material& m);
