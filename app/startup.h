#pragma once
// Start-up: the application's title and its windows (the calculator's five,
// then the GPS window), created in order and kept until the program ends.
// Only the calculator is shown.

class QApplication;

namespace app {

void SetUpApplication(QApplication& application);

// Creates the windows (each running its creation handler) and sets their
// instance pointers; returns without showing any of them.
void CreateForms();

// The same in two steps, for the program's start: the calculator (which
// reads "bd.cfg" into its own boxes); then, once it has painted itself, the
// windows not yet shown, in the same order, so that the calculator appears
// without waiting for them. Every handler that reaches another window checks
// that it exists.
void CreateMainForms();
void CreateOtherFormsOnceShown();

// Destroys the windows in reverse order (for tests that start again).
void DestroyForms();

}  // namespace app
