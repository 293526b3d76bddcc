// SDL2 + OpenGL3 rendering of the debug GUI, through the back ends shipped with Dear ImGui.
#include <SDL.h>
#include <imgui.h>

#include "backends/imgui_impl_opengl3.h"
#include "backends/imgui_impl_sdl.h"

namespace eng {

bool DebugGuiStartBackends(SDL_Window* window, void* glContext) {
    if (!ImGui_ImplSDL2_InitForOpenGL(window, glContext)) {
        return false;
    }
    if (!ImGui_ImplOpenGL3_Init("#version 330")) {
        ImGui_ImplSDL2_Shutdown();
        return false;
    }
    return true;
}

void DebugGuiStopBackends() {
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplSDL2_Shutdown();
}

void DebugGuiBackendsNewFrame() {
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
}

// Whether the GUI wants the event: mouse events while it wants the mouse, key and text events
// while it wants the keyboard.
bool DebugGuiBackendsProcessEvent(const SDL_Event& event) {
    ImGui_ImplSDL2_ProcessEvent(&event);
    const ImGuiIO& io = ImGui::GetIO();
    switch (event.type) {
        case SDL_MOUSEMOTION:
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        case SDL_MOUSEWHEEL:
            return io.WantCaptureMouse;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
        case SDL_TEXTINPUT:
        case SDL_TEXTEDITING:
            return io.WantCaptureKeyboard;
        default:
            return false;
    }
}

void DebugGuiBackendsRender() {
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

}  // namespace eng
