import './app/base.css';
import { mountDesktopApp } from './app/mount';

mountDesktopApp();
