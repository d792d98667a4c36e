#pragma once
// Picks the source whose captions go to the stream; the choice takes effect
// as it is made, OK only closes.

#include <QDialog>

class QComboBox;

class SdiCaptionsUI : public QDialog {
	Q_OBJECT

public:
	explicit SdiCaptionsUI(QWidget *parent = nullptr);

	QComboBox *sourceBox() const { return m_source; }

public slots:
	void on_source_currentIndexChanged(int index);

private:
	QComboBox *m_source = nullptr;
};

// Opens the dialog over the main window, modally, in the module's texts.
void open_captions_dialog();
