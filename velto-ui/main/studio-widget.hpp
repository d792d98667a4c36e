#pragma once
// The studio's window as a plain widget, for a dialog's parent. A file that
// needs no more of the window includes this rather than VTOBasic.h, and is
// not compiled again with the main window's header. Main thread only; null
// before the window is made and after it is gone.

class QWidget;

QWidget *studio_widget();
