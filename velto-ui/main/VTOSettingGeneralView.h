#pragma once
// The account section at the top of the settings dialog's General page: who
// is signed in, and log-out, account deletion and the password change. The
// actions end the settings dialog with a result the main window acts on.

#include <QSize>
#include <QString>
#include <QWidget>

#include <memory>

class QLabel;

namespace Ui {
class VTOSettingGeneralView;
}

class VTOSettingGeneralView : public QWidget {
	Q_OBJECT
public:
	// Results the settings dialog ends with.
	static constexpr int k_result_logout = 3;
	static constexpr int k_result_delete_account = 4;

	explicit VTOSettingGeneralView(QWidget *parent = nullptr);
	~VTOSettingGeneralView() override;

	// The General page's contents are this wide now (the settings dialog
	// calls it by name).
	Q_INVOKABLE void elideNickName(int width);
	// A round picture of the file (an SVG drawn; anything else stands for
	// the user's downloaded picture) at size, into label.
	static void setRoundIcon(QLabel *label, const QString &imagePath, const QSize &size);

private slots:
	void on_pushButton_logout_clicked();
	void on_pushButton_del_account_clicked();
	void on_pushButton_change_pwd_clicked();

private:
	void showUserInfo();
	// Asks, and ends the settings dialog with result on Yes.
	void confirmAndEnd(const char *messageKey, int result);

	std::unique_ptr<Ui::VTOSettingGeneralView> ui;
	QString nickname;
};
