#pragma once
// A plain-text view for logs and property texts: spaces kept as typed,
// optionally in the system's fixed-width font.

#include <QPlainTextEdit>

class OBSPlainTextEdit : public QPlainTextEdit {
	Q_OBJECT

public:
	explicit OBSPlainTextEdit(QWidget *parent = nullptr, bool monospace = true);
};
