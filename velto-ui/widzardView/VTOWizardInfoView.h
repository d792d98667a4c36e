#pragma once
// One row of the launch wizard's info list: an icon, a one-line title and a
// time line (time, dot, tip). It shows what its owner gives it in the look
// of its kind and can spin while the owner waits for data.

#include <QPushButton>
#include <QString>

class QFrame;
class QHBoxLayout;
class QLabel;
class QTimer;

enum WizardInfoType { Alert = 0, Calendar = 1, Blog = 2, Discord = 3 };

namespace Ui {
struct VTOWizardInfoView {
	QHBoxLayout *horizontalLayout_2 = nullptr;
	QLabel *iconLabel = nullptr;
	QFrame *contentFrame = nullptr;
	QLabel *loading = nullptr;
	QLabel *infoLabel = nullptr;
	QFrame *infoFrame = nullptr;
	QLabel *timeLabel = nullptr;
	QLabel *pointLabel = nullptr;
	QLabel *tipLabel = nullptr;
	void setupUi(QPushButton *row);
	void retranslateUi(QPushButton *row);
};
} // namespace Ui

class VTOWizardInfoView : public QPushButton {
	Q_OBJECT

public:
	explicit VTOWizardInfoView(int type, QWidget *parent = nullptr);
	~VTOWizardInfoView() override;

	void setInfoType(int type);
	void setInfo(const QString &title, const QString &time, const QString &tip);
	void setTitleText(const QString &text);
	void setTimeText(const QString &text);
	void setTipText(const QString &text);
	void setLoading(bool on);

	int infoType() const { return m_type; }
	const Ui::VTOWizardInfoView *form() const { return ui; }
	QTimer *loadingTimer() const { return m_loadingTimer; }
	// The animation frame every row shares (1 to 8).
	static int loadingFrame();

private slots:
	void stepLoading();

private:
	Ui::VTOWizardInfoView *ui = nullptr;
	int m_type = -1;
	QString m_loadingPattern;
	QTimer *m_loadingTimer = nullptr;
};
