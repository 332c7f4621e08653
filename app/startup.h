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

// Destroys the windows in reverse order (for tests that start again).
void DestroyForms();

}  // namespace app
