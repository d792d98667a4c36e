#pragma once
// The About window: engine version, links for contributing, and a page
// that shows the supporters, the authors or the licence.

#include <QDialog>
#include <QString>

#include <memory>
#include <string>

class ClickableLabel;
class QLabel;
class QTextBrowser;

namespace Ui {
// Built in code; named as a generated form would be.
struct OBSAbout {
	QLabel *icon = nullptr;
	QLabel *name = nullptr;
	QLabel *version = nullptr;
	QLabel *info = nullptr;
	QLabel *contribute = nullptr;
	QLabel *donate = nullptr;
	QLabel *getInvolved = nullptr;
	QTextBrowser *textBrowser = nullptr;
	QWidget *widget = nullptr;
	ClickableLabel *about = nullptr;
	ClickableLabel *authors = nullptr;
	ClickableLabel *license = nullptr;
	void setupUi(QDialog *dialog);
};
} // namespace Ui

// The supporter page's HTML for a fetched list; entries of 5000 and more
// lead in large type.
QString about_supporters_html(const std::string &json);

class OBSAbout : public QDialog {
	Q_OBJECT

public:
	explicit OBSAbout(QWidget *parent = nullptr);
	~OBSAbout() override;

	std::unique_ptr<Ui::OBSAbout> ui;

public slots:
	void ShowAbout();
	void ShowAuthors();
	void ShowLicense();
};
