#pragma once
// The alert button of the main frame's side bar, with a badge counting the
// stored messages.

#include <QWidget>

class QLabel;
class QPushButton;

class VTOToastButton : public QWidget {
	Q_OBJECT

public:
	explicit VTOToastButton(QWidget *parent = nullptr);
	~VTOToastButton() override;

	// 0 or less hides the badge; 9 and more show "9+".
	void setNum(int n);
	int num() const { return count; }
	QString badgeText() const;
	bool isBadgeVisible() const;
	QPushButton *button() const { return pushButton; }
	QLabel *badgeLabel() const { return badge; }

protected:
	// A left press on the margins around the inner button counts as its click.
	bool eventFilter(QObject *watched, QEvent *event) override;

signals:
	void clickButton();

private:
	QPushButton *pushButton = nullptr;
	QLabel *badge = nullptr;
	int count = 0;
};
