#pragma once
// The tool bars the context bar shows for a selected source: each edits one
// or two settings of its source in place, and every edit is one undo entry.
// Labels and lists come from the module behind the source kind; without it
// a bar keeps its own texts and empty lists.

#include "source-toolbar.hpp"

#include <QColor>
#include <QFont>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

// Fills the table of register_source_toolbar with the kinds this program
// builds; an id that already has an entry keeps it.
void register_builtin_source_toolbars();

class BrowserToolbar : public SourceToolbar {
	Q_OBJECT

public:
	BrowserToolbar(QWidget *parent, OBSSource source);

public slots:
	void on_refresh_clicked();
};

// A label and one list property of the source; the members say which.
class ComboSelectToolbar : public SourceToolbar {
	Q_OBJECT

public:
	ComboSelectToolbar(QWidget *parent, OBSSource source);

	// Run by the chooser right after construction.
	virtual void PrepareList() = 0;

	QComboBox *Combo() const { return device; }
	QLabel *Label() const { return deviceLabel; }

public slots:
	void on_device_currentIndexChanged(int index);

protected:
	// Stops with the form's texts and an empty list when the module is missing.
	void PrepareListFor(const char *module, const char *labelKey, const char *property);

private:
	QLabel *deviceLabel = nullptr;
	QComboBox *device = nullptr;
	QPushButton *activateButton = nullptr;
	std::string propertyName;
};

class AudioCaptureToolbar : public ComboSelectToolbar {
	Q_OBJECT

public:
	using ComboSelectToolbar::ComboSelectToolbar;
	void PrepareList() override;
};

class WindowCaptureToolbar : public ComboSelectToolbar {
	Q_OBJECT

public:
	using ComboSelectToolbar::ComboSelectToolbar;
	void PrepareList() override;
};

class DisplayCaptureToolbar : public ComboSelectToolbar {
	Q_OBJECT

public:
	using ComboSelectToolbar::ComboSelectToolbar;
	void PrepareList() override;
};

class ImageSourceToolbar : public SourceToolbar {
	Q_OBJECT

public:
	ImageSourceToolbar(QWidget *parent, OBSSource source);

public slots:
	void on_browse_clicked();

private:
	QLabel *pathLabel = nullptr;
	QLineEdit *path = nullptr;
};

class ColorSourceToolbar : public SourceToolbar {
	Q_OBJECT

public:
	ColorSourceToolbar(QWidget *parent, OBSSource source);

	QColor Color() const { return color; }

public slots:
	void on_choose_clicked();

private:
	void UpdateColor();

	QLabel *swatch = nullptr;
	QColor color;
};

class TextSourceToolbar : public SourceToolbar {
	Q_OBJECT

public:
	TextSourceToolbar(QWidget *parent, OBSSource source);

	QFont Font() const { return font; }
	QColor Color() const { return color; }
	// Null while the text is not edited here (read from a file, several lines).
	QLineEdit *TextEdit() const;

public slots:
	void on_selectFont_clicked();
	void on_selectColor_clicked();
	void on_text_textChanged(const QString &text);

private:
	QLineEdit *text = nullptr;
	QFrame *emptySpace = nullptr;
	QFont font;
	QColor color;
};

// The system's own sources.
class ChatTemplateSourceToolbar : public SourceToolbar {
	Q_OBJECT

public:
	ChatTemplateSourceToolbar(QWidget *parent, OBSSource source);
};

class RegionCaptureToolbar : public SourceToolbar {
	Q_OBJECT

public:
	RegionCaptureToolbar(QWidget *parent, OBSSource source);

public slots:
	void OnSelectRegionClicked();

private:
	void RegionSelected(const QRect &rect, QObject *capture);
};

class TimerSourceToolbar : public SourceToolbar {
	Q_OBJECT

public:
	TimerSourceToolbar(QWidget *parent, OBSSource source);
	~TimerSourceToolbar() override;

	QPushButton *StartButton() const { return startButton; }
	QPushButton *CancelButton() const { return cancelButton; }

public slots:
	void OnStartClicked();
	void OnStopClicked();
	void updateButtons();

private:
	static void SourceNotified(void *data, calldata_t *params);
	void Send(const char *method);

	QPushButton *startButton = nullptr;
	QPushButton *cancelButton = nullptr;
};
