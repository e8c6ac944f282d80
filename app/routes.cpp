#include "routes.h"

#include "home/home_placeholder_page.h"
#include "sign_in/login_page.h"
#include "sign_in/post_login_page.h"
#include "widgets/navigator.h"

namespace routes {

QWidget* newLoginPage() {
    return new LoginPage();
}

QWidget* newPostLoginPage() {
    return new PostLoginPage();
}

void showLoginAlone(QWidget* context) {
    if (Navigator* nav = Navigator::of(context))
        nav->pushAndRemoveAll(newLoginPage(), Transition::standard);
}

void replaceWithPostLogin(QWidget* from) {
    if (Navigator* nav = Navigator::of(from))
        nav->replace(newPostLoginPage(), Transition::standard);
}

void replaceWithHome(QWidget* from) {
    if (Navigator* nav = Navigator::of(from))
        nav->replace(new HomePlaceholderPage(), Transition::instant);
}

} // namespace routes
