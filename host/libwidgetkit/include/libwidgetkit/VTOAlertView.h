#pragma once
#include <QDialogButtonBox>
#include <QString>
#include <QVariantMap>
#include <QWidget>

#include <optional>

// The host alert view: a modal message with standard buttons. Passes through
// the alert sink first, so tests can answer it.
class VTOAlertView {
public:
	using Button = QDialogButtonBox::StandardButton;
	using Buttons = QDialogButtonBox::StandardButtons;

	static Button information(QWidget *parent, const QString &title, const QString &message,
				  Buttons buttons = QDialogButtonBox::Ok, Button defaultButton = QDialogButtonBox::Ok,
				  const std::optional<int> &timeoutMs = std::nullopt,
				  const QVariantMap &properties = {});
	static Button question(QWidget *parent, const QString &title, const QString &message,
			       Buttons buttons = QDialogButtonBox::Yes | QDialogButtonBox::No,
			       Button defaultButton = QDialogButtonBox::NoButton,
			       const std::optional<int> &timeoutMs = std::nullopt, const QVariantMap &properties = {});
	static Button warning(QWidget *parent, const QString &title, const QString &message,
			      Buttons buttons = QDialogButtonBox::Ok, Button defaultButton = QDialogButtonBox::Ok,
			      const std::optional<int> &timeoutMs = std::nullopt, const QVariantMap &properties = {});
	static Button critical(QWidget *parent, const QString &title, const QString &message,
			       Buttons buttons = QDialogButtonBox::Ok, Button defaultButton = QDialogButtonBox::Ok,
			       const std::optional<int> &timeoutMs = std::nullopt, const QVariantMap &properties = {});

	static Button show(const QString &kind, QWidget *parent, const QString &title, const QString &message,
			   Buttons buttons, Button defaultButton, const std::optional<int> &timeoutMs,
			   const QVariantMap &properties);
};
