import './app/app.css';
import { mountDesktopApp } from './mount';

mountDesktopApp();
