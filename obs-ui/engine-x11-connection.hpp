#pragma once
// The X server connection the engine draws through on X11: one of its own
// beside Qt's. libobs' X11 present frees every event waiting on the
// connection it draws through before it swaps buffers; on Qt's connection it
// threw away whatever Qt's event reader had not taken yet (a window's map
// and expose, a key press, a click), so a loaded machine could show a window
// Qt never learnt was on screen.

class EngineX11Connection {
public:
	EngineX11Connection() = default;
	~EngineX11Connection();
	EngineX11Connection(const EngineX11Connection &) = delete;
	EngineX11Connection &operator=(const EngineX11Connection &) = delete;

	// Connects to the server Qt's Xlib display `qtDisplay` is on (once; later
	// calls give the same connection). Null when the server refuses.
	void *open(void *qtDisplay);
	// The Xlib display opened, or null.
	void *display() const { return engineDisplay; }

private:
	void *engineDisplay = nullptr;
};
