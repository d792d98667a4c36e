#pragma once
// The TORVU TV live-information dialog: the title (at most 75 units) and,
// while going live with this channel alone, the rehearsal.
// TODO(VTOLiveInfoTorvuTV): the schedule menu, the thumbnail chooser and the live-information base

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;
class VTOPlatformTorvuTV;

class VTOLiveInfoTorvuTV : public QDialog {
	Q_OBJECT
public:
	VTOLiveInfoTorvuTV(VTOPlatformTorvuTV *platform, QWidget *parent = nullptr);
	~VTOLiveInfoTorvuTV() override;

	// Runs the dialog modally: 1 when OK's update succeeded, else 0.
	static int exec(VTOPlatformTorvuTV *platform, QWidget *parent);

	QLineEdit *titleEdit() const { return m_title; }
	QCheckBox *rehearsalCheck() const { return m_rehearsal; }
	QPushButton *okButton() const { return m_ok; }
	QPushButton *cancelButton() const { return m_cancel; }

private:
	void onOk();
	void titleEdited();

	VTOPlatformTorvuTV *m_platform = nullptr;
	QLineEdit *m_title = nullptr;
	QCheckBox *m_rehearsal = nullptr;
	QPushButton *m_ok = nullptr;
	QPushButton *m_cancel = nullptr;
};
