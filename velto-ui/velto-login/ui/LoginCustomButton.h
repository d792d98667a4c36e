#pragma once
// A push button with an icon at its left, for the login-platform buttons.

#include <QPushButton>

class QGridLayout;
class QLabel;

class LoginCustomButton : public QPushButton {
	Q_OBJECT

public:
	explicit LoginCustomButton(QWidget *parent = nullptr);
	~LoginCustomButton() override;

	// The icon label shows the picture at path (a resource or a file).
	void setIconImage(const QString &path);

private:
	void buildForm();

	QGridLayout *gridLayout = nullptr;
	QLabel *picButtonLabel = nullptr;
};
