#pragma once
// The product logo at the left of the main frame's caption; an "update"
// label beside it while a newer version is available.

#include <QPushButton>
#include <QString>

class QLabel;

class VTOLogo : public QPushButton {
	Q_OBJECT

public:
	explicit VTOLogo(QWidget *parent = nullptr);
	~VTOLogo() override;

	void setUpdateVisible(bool visible);
	bool isUpdateVisible() const { return hasUpdate; }

protected:
	bool event(QEvent *event) override;
	void enterEvent(QEnterEvent *event) override;
	void leaveEvent(QEvent *event) override;

private:
	// On the update label and everything in it, while the button is enabled.
	void setFeedback(const char *property, bool on);

	QLabel *logo = nullptr;
	QLabel *updateInfo = nullptr;
	bool hasUpdate = false;
	QString updateText;
};
