#pragma once
// The text-motion rows' alignment button: a picture label whose "checked",
// "hovered", "pressed" and "enabled" properties pick its picture in the
// style sheet. In toggle mode it follows the button's check; in click mode
// it keeps a state of its own that each click inverts.

#include <QPushButton>
#include <QString>

class QLabel;

class TMTextAlignBtn : public QPushButton {
	Q_OBJECT
public:
	TMTextAlignBtn(const QString &name, int checked, bool toggleMode, QWidget *parent = nullptr);

	QLabel *label() const { return m_label; }
	bool clickState() const { return m_checkedFlag != 0; }

protected:
	bool event(QEvent *event) override;

private:
	void setLabelState(const char *name, const QVariant &value);

	QLabel *m_label = nullptr;
	int m_checkedFlag = 0;
};
