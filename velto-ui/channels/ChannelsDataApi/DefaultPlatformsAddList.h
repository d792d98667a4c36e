/*
 * Declares a frame that fills itself with service buttons on construction and routes their clicks
 * through one slot.
 */
#pragma once
// The row of default services the channels strip shows while no channel exists.

#include <QFrame>
#include <QString>

#include <memory>

class QToolButton;

namespace Ui {
class DefaultPlatformsAddList;
}

class DefaultPlatformsAddList : public QFrame {
	Q_OBJECT
public:
	explicit DefaultPlatformsAddList(QWidget *parent = nullptr);
	~DefaultPlatformsAddList() override;

public slots:
	void runBtnCMD();

protected:
	void changeEvent(QEvent *event) override;
	bool eventFilter(QObject *watched, QEvent *event) override;

private:
	void initialize();
	// Makes the child on the first call and returns the same one afterwards; it is never null.
	QToolButton *hoverButton(QToolButton *button);
	void updateButtonIcon(const QString &name, QToolButton *button, const QString &platform);

	std::unique_ptr<Ui::DefaultPlatformsAddList> ui;
};
