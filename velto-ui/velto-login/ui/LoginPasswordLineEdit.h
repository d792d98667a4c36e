#pragma once
// The password field with a button that shows or masks the text. The pages
// that use it draw the button by its "password" property ("true" while the
// text is masked).

#include <libwidgetkit/VTOLineEdit.h>

class QHBoxLayout;
class QPushButton;

class LoginPasswordLineEdit : public VTOLineEdit {
	Q_OBJECT

public:
	explicit LoginPasswordLineEdit(QWidget *parent = nullptr);
	~LoginPasswordLineEdit() override;

	bool isPasswordHidden() const { return m_hidden; }

public slots:
	void on_stateButton_clicked();

private:
	void buildForm();

	QHBoxLayout *horizontalLayout = nullptr;
	QPushButton *stateButton = nullptr;
	bool m_hidden = true;
};
