#pragma once
// An on/off switch. It reports its state as Qt check states (0 off, 2 on),
// so it can stand where a two-state check box stood.

#include <QAbstractButton>

class VTOSwitchButton : public QAbstractButton {
	Q_OBJECT
	// The look, for style sheets ("qproperty-iconWidth: 28;").
	Q_PROPERTY(int marginLeft READ marginLeft WRITE setMarginLeft)
	Q_PROPERTY(int marginRight READ marginRight WRITE setMarginRight)
	Q_PROPERTY(int iconWidth READ iconWidth WRITE setIconWidth)
	Q_PROPERTY(int iconHeight READ iconHeight WRITE setIconHeight)

public:
	explicit VTOSwitchButton(QWidget *parent = nullptr);
	~VTOSwitchButton() override;

	int marginLeft() const { return m_marginLeft; }
	int marginRight() const { return m_marginRight; }
	int iconWidth() const { return m_iconWidth; }
	int iconHeight() const { return m_iconHeight; }
	void setMarginLeft(int value);
	void setMarginRight(int value);
	void setIconWidth(int value);
	void setIconHeight(int value);

	QSize sizeHint() const override;

signals:
	// Qt::Unchecked (0) or Qt::Checked (2); not sent while signals are blocked.
	void stateChanged(int state);

protected:
	void paintEvent(QPaintEvent *event) override;

private:
	int m_marginLeft = 0;
	int m_marginRight = 0;
	int m_iconWidth = 28;
	int m_iconHeight = 17;
};
