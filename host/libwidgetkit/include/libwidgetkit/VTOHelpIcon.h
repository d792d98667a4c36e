#pragma once

#include <QLabel>

// A small round "?" that explains a setting in its tool tip.
class VTOHelpIcon : public QLabel {
	Q_OBJECT

public:
	explicit VTOHelpIcon(QWidget *parent = nullptr);
	explicit VTOHelpIcon(const QString &toolTip, QWidget *parent = nullptr);
	~VTOHelpIcon() override;

	QSize sizeHint() const override;

protected:
	void paintEvent(QPaintEvent *event) override;
};
