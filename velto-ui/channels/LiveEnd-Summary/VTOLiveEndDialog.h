#pragma once
// The page shown after a live, a rehearsal or a recording ended: what ended,
// one result row per channel of the live, and where the recording went.

#include <libwidgetkit/VTODialogView.h>

#include <QString>

class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class QWidget;

class VTOLiveEndDialog : public VTODialogView {
	Q_OBJECT

public:
	enum PageType : int { Record = 1, Rehearsal = 2, Live = 3 };

	VTOLiveEndDialog(int pageType, QWidget *parent);
	~VTOLiveEndDialog() override;

	int pageType() const { return type; }
	// The profile's recording folder for its output mode; empty without one.
	static QString recordingFolder();

public slots:
	void okButtonClicked();
	void openFileSavePath();
	void openTipView();

private:
	void setupForm();
	void fillPage();
	void addChannelRows();
	void sizeChannelList(int rows);
	void updateRowTitles();

	int type;
	QWidget *topWidget = nullptr;
	QLabel *titleLabel = nullptr;
	QScrollArea *channelScroll = nullptr;
	QWidget *channelContents = nullptr;
	QVBoxLayout *channelLayout = nullptr;
	QWidget *rehearsalWidget = nullptr;
	QLabel *rehearsalLabel = nullptr;
	QWidget *bottomViewWidget = nullptr;
	QLabel *placeholderLabel = nullptr;
	QWidget *saveWidget = nullptr;
	QLabel *saveInLabel = nullptr;
	QPushButton *savePushButton = nullptr;
	QLabel *lineView = nullptr;
	QPushButton *okButton = nullptr;
};
