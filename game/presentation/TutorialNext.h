#pragma once
// "TutorialManager.Next(step)" for screens that must not depend on the tutorial's classes:
// completes the step when it is the current one; does nothing in a scene without a tutorial.
void TutorialNext(int step);
// The tutorial's current step; a scene without a tutorial counts as one whose tutorial is over.
int TutorialStep();
