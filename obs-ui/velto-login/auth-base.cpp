/*
 * Answers the account questions of the stream settings from a table of definitions that is empty
 * here, so lookups give 0, false or a null account. Loading a profile therefore clears the
 * window's account and signals that the broadcast flow is off, and saving has only a stale type
 * key to remove.
 */
#include "auth-base.hpp"
#include "app-access.hpp"

#include "obs-app.hpp"
#include "window-basic-main.hpp"

#include <libbasekit/basekit.h>
#include <util/config-file.h>

#include <QCoreApplication>

#include <vector>

namespace {

constexpr const char *k_auth_section = "Auth";
constexpr const char *k_auth_type_key = "Type";

// Registration order; nothing registers here.
const std::vector<AccountDefinition> &account_types()
{
	static const std::vector<AccountDefinition> types;
	return types;
}

const AccountDefinition *definition_for(const std::string &service)
{
	// The definition's text is searched for in the service name, not the reverse, and the first
	// hit wins, so order matters when two texts fit one name.
	for (const AccountDefinition &definition : account_types()) {
		if (service.find(definition.service) != std::string::npos)
			return &definition;
	}
	return nullptr;
}

OBSBasic *window_or_main(OBSBasic *window)
{
	if (window)
		return window;
	return main_window();
}

} // namespace

int Auth::TypeForService(const std::string &service)
{
	const AccountDefinition *definition = definition_for(service);
	return definition ? definition->type : 0;
}

bool Auth::IsExternalForService(const std::string &service)
{
	const AccountDefinition *definition = definition_for(service);
	return definition && definition->external;
}

std::shared_ptr<Auth> Auth::CreateForService(const std::string &service)
{
	// A registered type would make its account here.
	(void)definition_for(service);
	return {};
}

void Auth::LoadFromProfile(OBSBasic *window)
{
	window = window_or_main(window);
	if (!window)
		return;
	config_t *profile = window->ProfileConfig();
	// A missing profile or key ends up as an empty service name.
	const char *type = profile ? config_get_string(profile, k_auth_section, k_auth_type_key) : nullptr;
	std::shared_ptr<Auth> account = CreateForService(type ? type : "");
	window->SetAuth(account);
	if (!account)
		emit window->BroadcastFlowEnabled(false);
}

void Auth::SaveToProfile(OBSBasic *window)
{
	if (vto_get_app_exiting())
		return;
	window = window_or_main(window);
	if (!window || window->GetAuth())
		return;
	config_t *profile = window->ProfileConfig();
	if (!profile || !config_has_user_value(profile, k_auth_section, k_auth_type_key))
		return;
	config_remove_value(profile, k_auth_section, k_auth_type_key);
	// Writes a temporary file with the extension "tmp" first and then swaps it in; null asks for
	// no backup.
	config_save_safe(profile, "tmp", nullptr);
}

std::shared_ptr<Auth> OAuth::StartLoginForService(QWidget *, const std::string &service)
{
	(void)definition_for(service);
	return {};
}

void OAuth::DeleteCookiesForService(const std::string &) {}
