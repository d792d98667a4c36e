#pragma once
// What the process must settle before its application object exists for
// pages to work: shared OpenGL contexts, pages drawn by Qt Quick in software
// (QT_QUICK_BACKEND=software, any other choice replaced) and, run as root,
// Chromium without its sandbox (which refuses to start for root).
void vto_webview_prepare_process();
