# bash completion for kavron-demo: its options, the show names, and file and directory
# arguments. Installed as share/bash-completion/completions/kavron-demo.

_kavron_demo() {
    local cur=${COMP_WORDS[COMP_CWORD]} prev=
    ((COMP_CWORD > 0)) && prev=${COMP_WORDS[COMP_CWORD - 1]}
    # --option=value: bash splits the words at the '='.
    if [[ $cur == = ]]; then
        cur=
    elif [[ $prev == = ]] && ((COMP_CWORD > 1)); then
        prev=${COMP_WORDS[COMP_CWORD - 2]}
    fi

    # One entry per option, saying what its argument is: none, file, dir, text (nothing to
    # offer) or words:LIST.
    local -A argument=(
        [-h]=none
        [--help]=none
        [--version]=none
        [--demo]="words:install fileutil mail docs"
        [--attract]=none
        [--attract-pace]=text
        [--kiosk]=none
        [--kiosk-idle]=text
        [--web-menu]="words:keys touch both"
        [--sound]="words:on off"
        [--pause-ms]=text
        [--volume]=text
        [--wav]=file
        [--hand-back-file]=file
        [--headless]=none
        [--keys]=text
        [--keys-file]=file
        [--mono]=none
        [--colour]=none
        [--soft-blink]=none
        [--palette]="words:pc terminal"
        [--transcript]=none
        [--dump]=file
        [--dump-text]=file
        [--trace]=file
        [--record]=file
        [--screenshot]=file
        [--screenshots]=dir
        [--video]=file
        [--video-size]="words:1440x1080 960x720 2880x2160"
        [--video-limit]=text
        [--animation]=file
        [--drive-a]=dir
        [--disk-faults]=text
    )

    local kind=none
    [[ -n $prev ]] && kind=${argument[$prev]-none}
    case $kind in
        file)
            compopt -o filenames 2>/dev/null
            mapfile -t COMPREPLY < <(compgen -f -- "$cur")
            ;;
        dir)
            compopt -o filenames 2>/dev/null
            mapfile -t COMPREPLY < <(compgen -d -- "$cur")
            ;;
        words:*)
            mapfile -t COMPREPLY < <(compgen -W "${kind#words:}" -- "$cur")
            ;;
        text)
            COMPREPLY=()
            ;;
        *)
            mapfile -t COMPREPLY < <(compgen -W "${!argument[*]}" -- "$cur")
            ;;
    esac
}
complete -F _kavron_demo kavron-demo
