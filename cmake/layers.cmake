# The layers, stated once: each folder's library, the folders its sources are in, and the
# layers it uses. A layer links the libraries of the layers it uses and may include their
# headers and those of the layers they use in turn, nothing else. CMakeLists.txt builds the
# libraries from this list, cmake/check_layers.cmake checks every include and CONTRIBUTING's
# table of the layers against it.
#
#   kavron_layer(FOLDER LIBRARY [DIRS folders...] [USES layers...])
#
# DIRS defaults to FOLDER itself. The terminal, the audio device, the recordings and the
# native program's host exist only with KAVRON_NATIVE_HOST; the page (app/web) only in the
# emscripten build. The recordings use the terminal: a cast is the picture as the terminal
# writer draws it.

kavron_layer(pc             kavron_pc             DIRS pc pc/manager)
kavron_layer(console        kavron_console        DIRS console console/pages console/sound USES pc)
kavron_layer(demos          kavron_demos          DIRS demos/install demos/fileutil demos/mail demos/docs
                                                  USES console)
kavron_layer(frame          kavron_frame          USES demos)
kavron_layer(manager        kavron_manager        USES frame)
kavron_layer(host/system    kavron_host_system    USES pc)
kavron_layer(host/sound     kavron_host_sound     USES pc)
kavron_layer(host/headless  kavron_host_headless  USES host/sound host/system)
kavron_layer(host/drive     kavron_host_drive     USES pc)
kavron_layer(host/font      kavron_host_font      USES pc)
kavron_layer(host/web       kavron_host_web       USES host/font host/sound)
kavron_layer(app            kavron_app            USES manager host/headless host/drive host/sound host/system)
kavron_layer(host/audio     kavron_host_audio     USES host/sound host/system)
kavron_layer(host/terminal  kavron_host_terminal  USES host/system)
kavron_layer(host/recording kavron_host_recording USES host/font host/sound host/system host/terminal)
kavron_layer(app/native     kavron_native         USES app host/audio host/terminal host/recording)
kavron_layer(app/web        kavron-web            USES app host/web)
