#pragma once
// Qt's OpenGL context on the UI thread, where the engine also enters its
// graphics. Both draw through EGL: the engine's entry takes the thread and
// its exit leaves no context current, while Qt still counts the context it
// left current there as current and skips making it current again. What Qt
// then draws through OpenGL (a page's next frame, the window it composes
// into) goes nowhere, and the page shows its old picture.

// Hands back the OpenGL context Qt left current on the calling thread, if
// any; Qt makes it current again when it next draws. Inside the engine's
// graphics it does nothing: the context current then is the engine's.
void vto_release_qt_gl_context();

// From now on, before each event of the UI thread, hands back the context Qt
// counts as current there when EGL no longer has it (the engine entered its
// graphics since): an event's work may enter them. Once for each
// application object; called on the UI thread by whatever shows pages,
// before it shows one.
void vto_release_qt_gl_context_between_events();
