#pragma once
// A button drawn as two: an icon and a text beside it, hovered and pressed as
// one, the state carried in a "state" property the style sheets key on.

#include <QFrame>
#include <QString>

#include <memory>

namespace Ui {
class ComplexButton;
}

class ComplexButton : public QFrame {
	Q_OBJECT
	Q_PROPERTY(QString text READ text WRITE setText)

public:
	explicit ComplexButton(QWidget *parent = nullptr);
	~ComplexButton() override;

	void setText(const QString &text);
	QString text() const;
	// Qt::AlignLeft, Qt::AlignRight or Qt::AlignCenter: where stretches of
	// the given factor go around the two buttons.
	void setAlignment(int alignment, int stretch);
	// "normal", "hover", "pressed" or "disbaled" (the sheets' spelling).
	void setState(const QString &state);

signals:
	void clicked();

protected:
	void changeEvent(QEvent *event) override;
	bool eventFilter(QObject *watched, QEvent *event) override;

private:
	std::unique_ptr<Ui::ComplexButton> ui;
	bool m_pressed = false;
};
