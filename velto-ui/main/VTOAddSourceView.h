#pragma once
// The dialog in which the user picks the type of a new source.

#include <libwidgetkit/VTODialogView.h>

#include <QString>
#include <QStringList>
#include <QThreadPool>

#include <memory>

class QAbstractButton;
class QButtonGroup;
class VTOAddSourceItem;

class VTOAddSourceView : public VTODialogView {
	Q_OBJECT

public:
	explicit VTOAddSourceView(QWidget *parent = nullptr);
	~VTOAddSourceView() override;

	// Runs the dialog; the chosen type id, or empty when cancelled.
	static QString ChooseSourceType(QWidget *parent);

	// The checked entry's type id, empty when none is checked.
	QString selectedSourceId() const;
	// The language the animations' file names are picked for.
	QString imageLanguage() const { return m_imageLanguage; }
	QString linkUrl() const { return m_linkUrl; }

private slots:
	void sourceItemChanged(QAbstractButton *button);
	void okHandler();
	void openSourceLink();

private:
	struct Form;

	void setSourceDesc(QAbstractButton *button);
	void loadSourceItems();
	void selectImageLanguage();
	void loadStillPicture(const QString &path, const QSize &size);
	void fitLabel(class QLabel *label);

	std::unique_ptr<Form> ui;
	QButtonGroup *buttonGroup = nullptr;
	QStringList m_languages{QStringLiteral("en"), QStringLiteral("ko")};
	QString m_imageLanguage = QStringLiteral("en");
	QString m_linkUrl;
	quint64 m_pictureSerial = 0;
	// Its own pool, so that no decoding outlives the view.
	QThreadPool m_pictureDecoders;
};
