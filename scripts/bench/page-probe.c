/* Preloaded into a GTK web-view program to time its start-up. When a web view put into a container finishes
   loading, it prints "loaded"; with VELKOR_BENCH_JS set it instead runs that script (the body of an async
   function) in the page and prints "done" once the script's promise settles. The bench uses it to wait until
   the page has painted a given screen, and to prepare a data folder. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <gtk/gtk.h>
#include <stdio.h>
#include <stdlib.h>
#include <webkit2/webkit2.h>

static void on_done(GObject* source, GAsyncResult* result, gpointer data) {
  GError* error = NULL;
  JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &error);
  if (value != NULL) {
    if (getenv("VELKOR_BENCH_DEBUG") != NULL && jsc_value_is_string(value)) {
      char* text = jsc_value_to_string(value);
      fprintf(stderr, "page-probe: %s\n", text);
      g_free(text);
    }
    g_object_unref(value);
  }
  if (error != NULL) {
    fprintf(stderr, "page-probe: %s\n", error->message);
    g_error_free(error);
    printf("failed\n");
  } else {
    printf("done\n");
  }
  fflush(stdout);
}

static void on_load(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  if (event != WEBKIT_LOAD_FINISHED) return;
  const char* script = getenv("VELKOR_BENCH_JS");
  if (script == NULL || *script == '\0') {
    printf("loaded\n");
    fflush(stdout);
    return;
  }
  webkit_web_view_call_async_javascript_function(view, script, -1, NULL, NULL, NULL, NULL, on_done, NULL);
}

void gtk_container_add(GtkContainer* container, GtkWidget* widget) {
  static void (*real)(GtkContainer*, GtkWidget*);
  if (!real) real = (void (*)(GtkContainer*, GtkWidget*))dlsym(RTLD_NEXT, "gtk_container_add");
  if (WEBKIT_IS_WEB_VIEW(widget)) g_signal_connect(widget, "load-changed", G_CALLBACK(on_load), NULL);
  real(container, widget);
}
