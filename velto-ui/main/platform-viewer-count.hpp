#pragma once
// The viewer counts of the channels, pushed to the viewer-count sources.

// Returns at once; the push runs on the main thread while the platform core exists.
void updatePlatformViewerCount();
